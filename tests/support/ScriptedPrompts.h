// Prompts that answer from queues and record everything shown, for tests.
#pragma once

#include "app/Prompts.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Each prompt appends a Shown record before answering, so tests can check both what was asked and
// in what order; answers come from the front of the matching queue, and an empty queue gives a
// fixed fallback.
class ScriptedPrompts : public app::Prompts
{
public:
    struct Shown
    {
        std::string kind; // "message", "question", "input", "files", "folder"
        // For "files" this holds the filter, not a prompt text; "folder" records an empty title.
        std::string text;
        std::string title;
        app::MessageIcon icon = app::MessageIcon::None;
    };

    using app::Prompts::message;

    void message(const std::string& text, const std::string& title, app::MessageIcon icon) override
    {
        shown.push_back({"message", text, title, icon});
        // The record is stored before the callback runs, so a callback that inspects shown already
        // sees this message.
        if (onMessage)
            onMessage(text);
    }
    bool askYesNo(const std::string& text, const std::string& title, bool yesIsDefault) override
    {
        shown.push_back({"question", text, title, app::MessageIcon::None});
        lastYesIsDefault = yesIsDefault;
        // With no answer queued, the question is answered yes.
        return take(yesNoAnswers, true);
    }
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override
    {
        shown.push_back({"input", prompt, title, app::MessageIcon::None});
        lastInputDefault = defaultText;
        return take(inputAnswers, std::string());
    }
    std::vector<std::string> openFiles(const std::string& title, const std::string& filter) override
    {
        shown.push_back({"files", filter, title, app::MessageIcon::None});
        return take(fileAnswers, std::vector<std::string>());
    }
    std::string browseForFolder(const std::string& prompt, const std::string& initialFolder) override
    {
        shown.push_back({"folder", prompt, std::string(), app::MessageIcon::None});
        lastInitialFolder = initialFolder;
        return take(folderAnswers, std::string());
    }

    // Texts of the OK-only messages shown, in order.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& s : shown)
            if (s.kind == "message")
                texts.push_back(s.text);
        return texts;
    }

    std::deque<bool> yesNoAnswers;
    std::deque<std::string> inputAnswers;
    std::deque<std::vector<std::string>> fileAnswers;
    std::deque<std::string> folderAnswers;
    std::vector<Shown> shown;
    // These hold the arguments of the latest call only; each call overwrites them.
    bool lastYesIsDefault = false;
    std::string lastInputDefault;
    std::string lastInitialFolder;
    // Called with each message's text after it is recorded; may be left empty.
    std::function<void(const std::string&)> onMessage;

private:
    // Moves the front answer out and removes it, so each queued answer is used once; fallback
    // comes back when the queue is empty.
    template <class T> static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace testsupport
