// CON_PRINTF_FORMAT(f, a): asks the compiler to check the arguments from
// parameter a on against the printf format in parameter f (counting from 1,
// with a member function's object as 1). Empty where the compiler has no
// such check.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define CON_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define CON_PRINTF_FORMAT(f, a)
#endif
