package ir.kavlo.tramzo;

import org.libsdl.app.SDLActivity;

// SDL's activity around the C++ client: it loads these libraries in order and calls SDL_main
// in the last one (app/main.cpp). The phone's services are reached from C++ through JNI
// (docs/android.md); their Java halves live beside this class.
public class TramzoActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }
}
