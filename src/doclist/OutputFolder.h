// Choosing the output folder and clearing the document list.
#pragma once

namespace doclist {

struct ListServices;

// Locations reported by the two buttons' failure traps.
inline constexpr const char* kPushButton4Location = "in Pellucor2021/08/31.Form1.PushButton4_Click ";
inline constexpr const char* kPushButton5Location = "in Pellucor2021/08/31.Form1.PushButton5_Click ";

// "...": browses for the output folder, remembers it and writes it with one trailing "/" into the box.
void PushButton4_Click(const ListServices& services);

// "Clear List": empties the list unless the busy pointer shows.
void PushButton5_Click(const ListServices& services);

} // namespace doclist
