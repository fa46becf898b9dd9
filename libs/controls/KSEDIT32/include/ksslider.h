/*
 * The slider: a floating-point value between a minimum and a maximum and,
 * optionally, a highlighted sub-range with two handles and arrow buttons at
 * its ends.  Window class "KSSLIDERWCLASS32", registered with the numeric
 * edit class when the library is loaded.
 */
#ifndef KSSLIDER_H
#define KSSLIDER_H

#include "vtsys/windows.h"

#define KSSLIDER_CLASS "KSSLIDERWCLASS32"

#endif /* KSSLIDER_H */
