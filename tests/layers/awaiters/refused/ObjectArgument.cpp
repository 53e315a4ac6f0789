// An object of a class built in place with parentheses as an argument.
QCoro::Task<> walk(const QByteArray &bytes)
{
    co_await typeLine(QString(bytes)); // refused
}
