// Main window handlers that fill and empty the document list and choose the output folder.
#include "doclist/DragDrop.h"
#include "doclist/FileDialogAdd.h"
#include "doclist/FolderAdd.h"
#include "doclist/ListServices.h"
#include "doclist/OutputFolder.h"
#include "doclist/SampleFiles.h"
#include "ui/Form1.h"

namespace ui {

namespace {

// The window's side of the list handlers: its list, services, pointer and output-folder box.
doclist::ListServices listServices(Form1& form)
{
    return {form.list(),
            form.prompts(),
            form.settings(),
            form.desktop(),
            form.reporter(),
            [&form] { form.yield(); },
            [&form] { return form.MousePointer() == kBusyPointer; },
            [&form](bool busy) { form.setMousePointer(busy ? kBusyPointer : kDefaultPointer); },
            [&form](const std::string& folder) { form.setOutputFolder(folder); },
            form.appFolder()};
}

} // namespace

void Form1::PushButton1_Click()
{
    doclist::PushButton1_Click(listServices(*this));
}

void Form1::PushButton3_Click()
{
    doclist::PushButton3_Click(listServices(*this));
}

void Form1::PushButton4_Click()
{
    doclist::PushButton4_Click(listServices(*this));
}

void Form1::PushButton5_Click()
{
    doclist::PushButton5_Click(listServices(*this));
}

void Form1::PushButton6_Click()
{
    doclist::PushButton6_Click(listServices(*this));
}

bool Form1::ListView1_OLEDragOver(const std::vector<std::string>& draggedPaths)
{
    return doclist::OLEDragOver(draggedPaths);
}

void Form1::ListView1_OLEDragDrop(const std::vector<std::string>& droppedPaths)
{
    doclist::OLEDragDrop(droppedPaths, listServices(*this));
}

} // namespace ui
