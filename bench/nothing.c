/* The floor of the benchmark's instruction counts: a C program that does
 * nothing, built as the yardstick is, so that what the dynamic loader and
 * the C library's start and end cost any program is seen apart from what
 * each program adds. (A system's /bin/true is no floor: it sets up a
 * locale and more, and on some systems costs more than either program.) */
int main(void) { return 0; }
