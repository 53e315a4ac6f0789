// The awaited expression split over lines: the aggregate stands three lines
// below the keyword, the lambda one below.
QCoro::Task<> walk(std::shared_ptr<State> p)
{
    co_await // refused
        send(
            1,
            Args{
                p});
    const bool done = co_await after(20, // refused
                                     [p] { p->done(); });
    Q_UNUSED(done);
}
