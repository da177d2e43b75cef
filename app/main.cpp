// The mercury executable: plays the game scene (or the scene named by --scene).
#include "engine/app/Application.h"

int main(int argc, char** argv) {
    Engine::Application app;
    return app.Run(argc, argv);
}
