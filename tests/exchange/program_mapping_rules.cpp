/*
 * Registers each fixed field target, with its key, label and several-columns flag, and then each
 * auto-assign rule on the given mapping.
 */
#include "program_mapping_rules.h"

#include "../../ui/shell/field_targets.h"
#include "preview/preview_mapping.h"

void AddProgramTargetsAndRules(TPreviewMapping &aMapping) {
    for (const TFieldTarget &target : FixedFieldTargets)
        aMapping.AddFieldAlias(QString::fromLatin1(target.fTarget), QString::fromUtf8(target.fLabel),
                               target.fSeveral);
    for (const char *rule : AutoAssignRules)
        aMapping.AutoAssignFields() << QString::fromUtf8(rule);
}
