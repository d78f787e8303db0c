// The application object: starts the common controls and runs the main dialog.
#pragma once

#include "app/framework/Application.h"
#include "app/framework/MessageMap.h"

namespace folion {

class CFolionApp : public framework::CApplication {
public:
    CFolionApp() = default;
    ~CFolionApp() override = default;

    bool OnMessage(const framework::Message& message, INT_PTR& answer) override;

protected:
    bool InitInstance() override;

private:
    static const framework::MessageMap<framework::CApplication> kMessageMap;
};

}  // namespace folion
