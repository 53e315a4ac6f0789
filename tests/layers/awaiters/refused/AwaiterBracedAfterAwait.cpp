// The awaiter itself built with braces right after the keyword.
QCoro::Task<> walk(std::shared_ptr<State> state)
{
    co_await Waiter{state}; // refused
}
