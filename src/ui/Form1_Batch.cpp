// Main window handler of the batch run.
#include "ui/Form1.h"

namespace ui {

void Form1::PushButton7_Click() {}

} // namespace ui
