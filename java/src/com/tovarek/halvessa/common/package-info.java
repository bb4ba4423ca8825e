/**
 * The login cipher: {@link com.tovarek.halvessa.common.LoginControl}, whose natives the library
 * Tolvane serves.
 */
package com.tovarek.halvessa.common;
