/* The answer a library loaded at run time finds among its own dependencies. */
int qv_dynload_probe(void) {
    return 1;
}
