// What the batch run reads from and sets on the main window; every value is read when it is needed.
#pragma once

#include <cstddef>
#include <string>

namespace revisions {

// Window pointer values the run sets.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kBusyPointer = 11;

class BatchWindow
{
public:
    virtual ~BatchWindow() = default;

    // Number of entries in the document list.
    virtual std::size_t listCount() = 0;
    // Path of list entry i, counted from 1; throws when there is no such entry.
    virtual std::string listText(std::size_t i) = 0;
    // Text of the output-folder box.
    virtual std::string outputFolder() = 0;
    // True when "Accept All Changes" is selected.
    virtual bool acceptSelected() = 0;
    // State of the turn-off-tracking check box: 0 unchecked, 1 checked, 2 greyed.
    virtual int check1State() = 0;
    // Progress bar value, 0 to 100.
    virtual void setProgressValue(int value) = 0;
    // Text shown on the progress bar.
    virtual void setProgressText(const std::string& text) = 0;
    // The window's mouse pointer: kDefaultPointer or kBusyPointer.
    virtual void setMousePointer(int pointer) = 0;
    // Lets the window process its pending events once.
    virtual void yield() = 0;
};

} // namespace revisions
