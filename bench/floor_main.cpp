// floor IN OUT: the package rewrite baseline as a program, for timing and peak memory from outside.
#include "Floor.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor IN OUT\n");
        return 2;
    }
    return RewriteFloor(argv[1], argv[2]) ? 0 : 1;
}
