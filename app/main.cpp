// tramzo-client: the game client.
#include <iostream>
#include <string>
#include <vector>

#include "app/ClientOptions.h"
#include "app/ClientRunner.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_main.h>  // renames main to the SDL_main that SDL's activity calls

#include "app/PhoneFolders.h"
#include "engine/render/packed_files.h"
#endif

// Turns the command line into options and runs the client with them; the client's result is the
// exit code. A bad option prints the message with the usage and gives 2, any other standard
// exception gives 1.
int main(int argc, char** argv) {
  try {
#ifdef __ANDROID__
    const char* internal_storage = SDL_AndroidGetInternalStoragePath();
    if (!internal_storage) {
      std::cerr << "tramzo-client: no internal storage: " << SDL_GetError() << "\n";
      return 1;
    }
    // Comes before the options are parsed and the client runs, so both already find the phone's
    // folders set.
    client::use_phone_folders(internal_storage, engine::render::sdl_packed_file_reader(""));
#endif
    // argv + 1 leaves out the program's own name.
    const auto options = client::parse_client_options(std::vector<std::string>(argv + 1, argv + argc));
    return client::run_client(options, std::cout, std::cerr);
  } catch (const client::OptionError& e) {
    std::cerr << "tramzo-client: " << e.what() << "\n" << client::client_usage();
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tramzo-client: " << e.what() << "\n";
    return 1;
  }
}
