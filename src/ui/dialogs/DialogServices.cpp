/*
 * Keeps the single services object as a function-local static, made on the first call.
 */
#include "ui/dialogs/DialogServices.h"

DialogServices& dialogServices()
{
    static DialogServices services;
    return services;
}
