// A braced list as an argument: an aggregate built in place all the same.
QCoro::Task<> walk(std::shared_ptr<State> p)
{
    co_await send({p, 2}); // refused
}
