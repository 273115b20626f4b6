// Main window handlers that fill and empty the document list and choose the output folder.
#include "ui/Form1.h"

namespace ui {

void Form1::PushButton1_Click() {}

void Form1::PushButton3_Click() {}

void Form1::PushButton4_Click() {}

void Form1::PushButton5_Click() {}

void Form1::PushButton6_Click() {}

bool Form1::ListView1_OLEDragOver(const std::vector<std::string>&)
{
    return false;
}

void Form1::ListView1_OLEDragDrop(const std::vector<std::string>&) {}

} // namespace ui
