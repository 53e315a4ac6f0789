// The walks' macro awaits its first argument, here over two lines.
QCoro::Task<> walk(State *p)
{
    STEP_OR(after(20, [p] { p->done(); }), // refused
            co_return);
}
