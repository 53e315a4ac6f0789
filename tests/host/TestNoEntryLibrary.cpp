// A library that velmora can load but that has no application entry point.
extern "C" int host_test_no_entry_marker() { return 1; }
