// AddressSanitizer checks only the reads of code it compiled: a page coroutine that runs on after
// its page was deleted reads the freed object inside Qt (QPointer's look-up) unnoticed. Filling
// freed memory makes such a read fail at once in this program's tests.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "max_free_fill_size=4096";
}
