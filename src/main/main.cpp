#include <cstdio>

int main()
{
    std::puts("Orvane 1.0.0");
    return 0;
}
