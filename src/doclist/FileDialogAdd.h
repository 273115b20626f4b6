// Adding the files picked in the file-open dialog.
#pragma once

namespace doclist {

struct ListServices;

// Location reported by the "Add Word File(s)" button's failure trap.
inline constexpr const char* kPushButton3Location = "in Pellucor2021/08/31.Form1.PushButton3_Click ";
// Title and filter of the file-open dialog.
inline constexpr const char* kAddFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* kAddFilesFilter = "Word Documents (*.do*)|*.do*|All Files (*.*)|*.*";

// "Add Word File(s)": appends every file picked in the dialog, in the dialog's order.
void PushButton3_Click(const ListServices& services);

} // namespace doclist
