// A lambda that captures, passed to the awaited call.
QCoro::Task<> walk(State *p)
{
    co_await after(20, [p] { p->done(); }); // refused
}
