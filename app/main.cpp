#include <cstdio>
int main() { std::puts("Vovazudor"); return 0; }
