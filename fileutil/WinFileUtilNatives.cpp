// The natives of com.tovarek.util.WinFileUtil.
#include <com_tovarek_util_WinFileUtil.h>
