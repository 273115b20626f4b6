// The start-up check that a word-processor application can be created at all.
#pragma once

#include <string>

namespace engine {
class Automation;
}

namespace app {

class Prompts;

// What the user is told when no application can be created: five paragraphs.
extern const char* const kWordMissingMessage;

// Creates an application and quits it again. When none can be created, shows kWordMissingMessage
// under the default title and answers false: the program must end. Never reports a failure.
bool CheckWordAvailable(engine::Automation& automation, Prompts& prompts);

} // namespace app
