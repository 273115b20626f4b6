// corpus_text PACKAGE: prints the normalised text the LibreOffice comparison of the corpus test uses,
// so derive-expected can keep the text of LibreOffice's own results.
#include "CorpusFiles.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: corpus_text PACKAGE\n";
        return 2;
    }
    const auto text = corpus::NormalisedText(argv[1]);
    if (!text) {
        std::cerr << argv[1] << ": not a package with a readable main document part\n";
        return 1;
    }
    std::cout << *text;
    return 0;
}
