// The walks' macro: the awaited first argument is a plain call; braces belong
// to what it does when the step fails.
#define STEP_OR(step, onFailure) \
    do { \
        const bool stepDone_ = co_await (step); \
        if (!stepDone_) \
            onFailure; \
    } while (false)

QCoro::Task<bool> walk(Upload &upload)
{
    STEP_OR(pause(CodingViewHeader::delayCommand), co_return false);
    STEP_OR(keyAck(&CodingViewHeader::sendCtrlC_handshake), {
        upload.fail();
        co_return false;
    });
    STEP_OR(typeAck(QStringLiteral("python"),
                    upload.line()),
            co_return false);
    co_return true;
}
