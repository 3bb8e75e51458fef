// Another plug-in built on the same framework, as a host may have loaded it first with
// RTLD_GLOBAL: it exports the same factory name, and its factory makes nothing.
extern "C" __attribute__((visibility("default"))) void* create_ccomponent() { return nullptr; }
