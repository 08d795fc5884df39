// SPDX-License-Identifier: MIT
// A program that carries nothing but the version block, for reading it back in the tests.
int main() {
    return 0;
}
