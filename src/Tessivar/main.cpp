#include "Tessivar/TessivarMain.h"

int main(int argc, char** argv)
{
    return tessivar::TessivarMain::main(argc, argv);
}
