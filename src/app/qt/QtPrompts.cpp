/*
 * Implements the prompts with Qt dialogs and adapts the program's conventions first. Texts with
 * carriage-return line breaks get newline breaks, and a pipe-separated filter of name and pattern
 * pairs becomes Qt name filters. Chosen paths come back with native separators. Each dialog is
 * modal over m_parent and gives the empty text or an empty list on Cancel.
 */
#include "app/qt/QtPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace app {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        // When end is npos, end - start is a huge unsigned count and substr takes the rest, so an
        // empty text or a trailing separator still yields one final, possibly empty, part.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::string QtNameFilters(const std::string& filter)
{
    if (filter.empty())
        return {};
    const auto parts = Split(filter, '|');
    std::string result;
    // Parts are read in pairs, name then patterns. For example, "Docs|*.doc;*.docx|All|*.*"
    // becomes "Docs (*.doc *.docx);;All (*)", and an unpaired last name gets "*".
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        std::string patterns = i + 1 < parts.size() ? parts[i + 1] : "*";
        for (auto& c : patterns)
            if (c == ';')
                c = ' ';
        // "*.*" means every file, also one without an extension, which only "*" matches here.
        if (patterns == "*.*")
            patterns = "*";
        if (!result.empty())
            result += ";;";
        // Qt takes the patterns from the last parentheses; the dialog hides them, so the name shows as given.
        result += parts[i] + " (" + patterns + ")";
    }
    return result;
}

void PrepareOpenFilesDialog(QFileDialog& dialog, const std::string& filter)
{
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QString filters = q(QtNameFilters(filter));
    // An empty filter leaves the dialog's name filters unset.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters.split(QStringLiteral(";;")));
}

std::string QtLineBreaks(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result += '\n';
            // A lone \r and the pair \r\n each become one \n, so "a\r\rb" becomes "a\n\nb", which
            // keeps the blank line of the failure message.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string FolderWithoutTrailingSeparator(std::string folder)
{
    // The size check keeps the root "/" itself.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void QtPrompts::message(const std::string& text, const std::string& title, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, q(title),
                    q(QtLineBreaks(text)), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompts::askYesNo(const std::string& text, const std::string& title, bool yesIsDefault)
{
    QMessageBox box(QMessageBox::NoIcon, q(title), q(QtLineBreaks(text)), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::string QtPrompts::inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, q(title), q(QtLineBreaks(prompt)), QLineEdit::Normal, q(defaultText), &ok);
    // ok tells Cancel apart from an accepted answer, but an accepted empty answer also gives the
    // empty text.
    return ok ? answer.toStdString() : std::string();
}

std::vector<std::string> QtPrompts::openFiles(const std::string& title, const std::string& filter)
{
    QFileDialog dialog(m_parent, q(title));
    PrepareOpenFilesDialog(dialog, filter);
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& path : dialog.selectedFiles())
        paths.push_back(QDir::toNativeSeparators(path).toStdString());
    return paths;
}

std::string QtPrompts::browseForFolder(const std::string& prompt, const std::string& initialFolder)
{
    // A missing or empty initial folder passes an empty start, and the dialog then chooses its
    // own.
    const QString start = !initialFolder.empty() && QDir(q(initialFolder)).exists() ? q(initialFolder) : QString();
    const QString chosen = QFileDialog::getExistingDirectory(m_parent, q(QtLineBreaks(prompt)), start);
    if (chosen.isEmpty())
        return {};
    return FolderWithoutTrailingSeparator(QDir::toNativeSeparators(chosen).toStdString());
}

} // namespace app
