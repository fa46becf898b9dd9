// vtfftplan: the Fourier library's measuring program.  The library starts
// it for the sizes it has first run on estimated plans; it measures them at
// a lower priority and merges the plans into the user's wisdom file, also
// after the program that started it has ended.
#include "plans.h"

int main(int argc, char** argv)
{
    return opxfft::measuringMain(argc, argv);
}
