/* The same symbol in a library the test program itself links: it is in the global scope. */
int qv_dynload_probe(void) {
    return 2;
}
