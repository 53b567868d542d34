// The functions of the C math library that it implements once per processor
// kind (exp, log, log10, pow and the trigonometric ones): the library chooses the
// implementation when it is loaded, so they are taken from the shared library
// itself, which is loaded at the first call.  A run that computes none of them
// does not map it; the others (sqrt, fmod, ...) are linked in.
#pragma once

namespace kor::win::libm {

double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);

}  // namespace kor::win::libm
