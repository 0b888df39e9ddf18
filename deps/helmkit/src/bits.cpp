/*
 * Combines two ints bit by bit, throwing std::invalid_argument when either is negative.
 */
#include "helmkit/bits.h"

#include <stdexcept>
#include <string>

namespace helmkit {

int bitOr(int a, int b)
{
    for (int value : {a, b}) {
        if (value < 0)
            throw std::invalid_argument(std::to_string(value) + " 必须大于等于0");
    }
    return a | b;
}

} // namespace helmkit
