// tramzo-client: the game client.
#include <iostream>
#include <string>
#include <vector>

#include "app/ClientOptions.h"
#include "app/ClientRunner.h"

int main(int argc, char** argv) {
  try {
    const auto options = client::parse_client_options(std::vector<std::string>(argv + 1, argv + argc));
    return client::run_client(options, std::cout, std::cerr);
  } catch (const client::OptionError& e) {
    std::cerr << "tramzo-client: " << e.what() << "\n" << client::client_usage();
    return 2;
  }
}
