#include "app/StartupWordCheck.h"

#include "app/Prompts.h"
#include "engine/WordAutomation.h"

#include <memory>

namespace app {

const char* const kWordMissingMessage =
    "Error 842001. A normal instance of Word could not be created.\r\n\r\n"
    "1. Please make sure Word is installed on this computer.\r\n\r\n"
    "2. Please open Word normally and make sure a blank document opens immediately without any interrupting "
    "window (such as an Word file recovery window).\r\n\r\n"
    "3. Please make sure that when you double-click on a DOC or DOCX file that Word opens normally without any "
    "interrupting messages.\r\n\r\n"
    "4. All versions of Word are supported by this software except for the rare Word Starter and Student "
    "editions.";

bool CheckWordAvailable(engine::Automation& automation, Prompts& prompts)
{
    std::unique_ptr<engine::WordApplication> application;
    try {
        application = automation.CreateApplication();
    } catch (...) {
        // Every failure of the creation means the same to the user; it is answered below.
    }
    if (application) {
        try {
            application->Quit();
        } catch (...) {
            // A failing Quit still leaves a usable word processor behind.
        }
        return true;
    }
    try {
        prompts.message(kWordMissingMessage, prompts.defaultTitle(), MessageIcon::None);
    } catch (...) {
        // The program ends all the same.
    }
    return false;
}

} // namespace app
