/* Loaded at run time: asks the probe of the library it depends on. */
int qv_dynload_probe(void);
int qv_dynload_ask(void) {
    return qv_dynload_probe();
}
