// The awaiter and the arguments are named locals.
QCoro::Task<bool> walk(std::shared_ptr<State> p)
{
    Waiter waiter{p};
    co_await waiter;
    const Args args{p, 2};
    auto done = [p] { p->done(); };
    co_await after(20, done);
    Helpers::WrittenInTurn write(QStringLiteral("4714"));
    const bool written = co_await write;
    co_return co_await send(args) && written;
}
