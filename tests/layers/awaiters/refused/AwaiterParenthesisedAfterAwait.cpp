// The awaiter itself built with parentheses, its name qualified and templated.
QCoro::Task<> walk(std::shared_ptr<State> state)
{
    co_await detail::Waiter<int>(state); // refused
}
