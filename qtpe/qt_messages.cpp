/*
 * Installs a process-wide Qt message handler that ignores the message type, so even warnings are
 * logged at debug level.
 */
#include "qtpe/qt_messages.h"

#include "tscommon/log.h"

#include <QString>
#include <QtGlobal>

namespace qtpe {

void route_qt_messages_to_log() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
    tscommon::log::debug("Qt (%s): %s", context.category ? context.category : "default",
                         message.toStdString().c_str());
  });
}

} // namespace qtpe
