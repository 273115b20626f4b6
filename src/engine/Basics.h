// What every layer of the engine shares: the one error type and the kinds of editing protection.
#pragma once

#include <stdexcept>

namespace engine {

// Every failing call throws this; what() is the description the user reads, naming the file.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The editing restriction a document enforces; the values are those of the word processor's object model.
enum class Protection : int {
    None = -1,
    TrackedChangesOnly = 0,
    CommentsOnly = 1,
    FormFieldsOnly = 2,
    ReadOnly = 3,
};

} // namespace engine
