#pragma once

// While set, the nothrow form of operator new yields nothing. The natives make their LoginCipher
// with that form, and nothing else in the tests uses it.
extern bool gFailNothrowNew;
