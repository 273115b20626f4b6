// Message boxes, the input box and the file and folder dialogs, shown with Qt.
#pragma once

#include "app/Prompts.h"

#include <string>
#include <utility>
#include <vector>

class QFileDialog;
class QWidget;

namespace app {

class QtPrompts : public Prompts
{
public:
    // Boxes and dialogs open over parent (none: over the active window).
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    using Prompts::message;
    void message(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool askYesNo(const std::string& text, const std::string& title, bool yesIsDefault) override;
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
    std::vector<std::string> openFiles(const std::string& title, const std::string& filter) override;
    std::string browseForFolder(const std::string& prompt, const std::string& initialFolder) override;

private:
    QWidget* m_parent;
};

// "Name (*.x)|*.x|All (*.*)|*.*" pairs as Qt's ";;"-separated name filters, each name followed by its
// patterns in parentheses ("Name (*.x) (*.x)", "All (*.*) (*)").
std::string QtNameFilters(const std::string& filter);
// A dialog that opens several existing files under filter; its labels show the filter's names as given.
void PrepareOpenFilesDialog(QFileDialog& dialog, const std::string& filter);
// Line breaks written CR LF, or a lone CR, become the single line feed Qt shows.
std::string QtLineBreaks(const std::string& text);
// A chosen folder as the program passes it on: "/" for the root, no trailing separator otherwise.
std::string FolderWithoutTrailingSeparator(std::string folder);

} // namespace app
