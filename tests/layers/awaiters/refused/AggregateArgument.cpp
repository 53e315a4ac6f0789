// An aggregate built in place as an argument of the awaited call.
QCoro::Task<bool> walk(std::shared_ptr<State> p)
{
    const bool sent = co_await send(Args{p, 2}); // refused
    co_return sent;
}
