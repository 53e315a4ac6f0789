// The walks' macro awaits its first argument.
QCoro::Task<bool> walk(std::shared_ptr<State> p)
{
    STEP_OR(send(Args{p}), co_return false); // refused
    co_return true;
}
