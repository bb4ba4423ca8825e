/**
 * File attributes as Windows keeps them: {@link com.tovarek.util.WinFileUtil}, whose natives the
 * library Daskorn serves.
 */
package com.tovarek.util;
