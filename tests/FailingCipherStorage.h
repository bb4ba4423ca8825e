#pragma once

// While set, the natives get no storage for their LoginCipher, as when std::malloc fails.
extern bool gFailCipherStorage;
