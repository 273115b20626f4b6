// Accepts every tracked change of a Word document: library_example IN.docx OUT.docx
#include "engine/Engine.h"

#include <iostream>

int main(int argc, char** argv)
{
    // A call without exactly two paths exits with 2, and engine errors exit with 1.
    if (argc != 3)
        return 2;
    try {
        auto document = engine::Document::open(argv[1]);
        std::cout << document.inspect().revisions.total() << " tracked changes\n";
        document.clean({.mode = engine::Mode::Accept, .turnOffTracking = true});
        document.save(argv[2]);
        // The count comes from the written file, opened anew, not from the open document.
        std::cout << engine::Document::open(argv[2]).inspect().revisions.total() << " left\n";
    } catch (const engine::Error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
