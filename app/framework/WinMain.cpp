// The program's entry point hands over to the application object at once.
#include <windows.h>

#include "app/framework/Application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    folion::framework::CApplication* application = folion::framework::CApplication::Current();
    return application != nullptr ? application->Run(instance) : 1;
}
